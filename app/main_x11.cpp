// main_x11.cpp - the entry point of glintra on Linux (X11).
#include "platform/x11/viewer_main.h"

int main(int argc, char** argv) {
    return RunGlintraX11(argc, argv);
}
