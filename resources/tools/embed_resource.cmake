# Writes a C++ source file holding the bytes of INPUT as an EmbeddedResource named NAME, bound to SYMBOL.
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=file-name -DSYMBOL=identifier -P embed_resource.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# 32 bytes to a line keeps the generated file readable in an editor.
string(REPEAT "[0-9a-f]" 64 line_of_hex)
string(REGEX REPLACE "(${line_of_hex})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Generated at build time from ${INPUT}; do not edit.
#include \"resources/EmbeddedResources.h\"

namespace iplug::embedded {
namespace {
alignas(16) const unsigned char kBytes[${byte_count}] = {
${bytes}
};
}  // namespace

extern const EmbeddedResource ${SYMBOL} = {\"${NAME}\", kBytes, ${byte_count}};
}  // namespace iplug::embedded
")
