// The project's one copy of stb_image (libstb-dev), used to decode the embedded PNG pictures.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
