/*
 * Defines the program's single desktop mode, 0 by 0 until written.
 */
#include "ui/desktopmode.h"

DesktopMode desktop_mode;
