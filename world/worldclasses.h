// The world's own object classes, registered in one fixed order before main runs; the bots' classes
// come after them.
#pragma once

// Registers them on the first call; later calls do nothing.
void RegisterWorldClasses();
