/*
 * Defines the constructor and destructor where Player is a complete type.
 */
#include "world/objectview.h"

#include "world/player.h"

ObjectView::ObjectView() = default;
ObjectView::~ObjectView() = default;
