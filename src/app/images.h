// The program's icon lists and button bitmaps.
#pragma once

// Loads the icon lists and the button bitmaps into the shared window values.
void LoadImages();
