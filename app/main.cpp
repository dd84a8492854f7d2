// The viewer's entry point: the framework creates the window system and runs the application
// object (theApp, in Tintarium.cpp) under the program's title.
#include "platform/qt/dialog/AfxWinMain.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv, "Tintarium");
}
