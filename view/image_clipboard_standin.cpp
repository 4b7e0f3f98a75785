// Stand-in of the view's clipboard picture: nothing is copied.
#include "view/image_capture.h"

int CopyViewImageToClipboard() { return 0; }
