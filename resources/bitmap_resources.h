// The program's bitmap resources: the pictures of the view's popup menu items (228 rotate, 154
// measure, 149 jump to the NC block), with the words that name each item in both languages.
#pragma once
#include "platform/ui/menu.h"

const int BITMAP_ROTATE = 228;   // command 257: rotate the view with the mouse
const int BITMAP_MEASURE = 154;  // command 250: measure points of the tool path
const int BITMAP_NC_JUMP = 149;  // command 254: jump to the NC block of a path point

// Bitmap resource id, or null for an unknown id. Install it with SetUiBitmapResources.
const UiBitmapResource* FindBitmapResource(int id);
