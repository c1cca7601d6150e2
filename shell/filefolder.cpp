#include "shell/filepicker.h"

std::string last_file_folder;
