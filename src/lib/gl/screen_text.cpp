// The screen device's text and frame entries. They come with the GL fonts;
// until then they draw nothing and answer 0, so a draw goes on past them.
#include <morvel/disp/screen.h>

int screenText(const float*, const char*) { return 0; }
int screenText3(const float*, int, const char*) { return 0; }
int screenFrame(void*) { return 0; }
