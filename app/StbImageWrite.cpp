// stb_image_write's PNG encoder, compiled from the header that Debian's libstb-dev installs.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
