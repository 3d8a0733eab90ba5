/* The implementation of the resize peer library, for the benchmarks only. */
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
