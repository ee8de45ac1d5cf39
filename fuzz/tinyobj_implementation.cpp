// tinyobjloader's code, compiled here with the fuzzer's instrumentation in
// place of the distribution's shared library.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
