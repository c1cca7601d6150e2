// libmpg123, opened at run time when it is installed and initialised; nothing decodes MP3 yet.
#pragma once

// Opens "libmpg123.so.0", fetches its entry points and initialises it; false when any step fails.
bool InitMPG123();
