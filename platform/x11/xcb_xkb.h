// xcb_xkb.h - <xcb/xkb.h> for C++.
//
// The XKB protocol header names a structure field "explicit", a C++ keyword;
// the field is renamed while the header is read (nothing here uses it).
#pragma once

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
