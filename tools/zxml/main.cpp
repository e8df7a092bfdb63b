// zxml: compresses XML text into the "ZXML" form and expands it again.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/xmlnode.h"

namespace {

// Writes the usage text to the given stream: stdout when help is asked for, stderr when the
// arguments are wrong.
void Usage(std::FILE* out) {
  std::fputs(
      "usage: zxml compress <in.xml> <out>   write the ZXML form of a text file\n"
      "       zxml expand <in> <out.xml>     write the text of a ZXML file\n",
      out);
}

// Prints the message to stderr with the tool's prefix and returns 1, so main can return its result
// directly as the exit status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zxml: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  // Both modes need exactly three arguments; any other count or verb gets usage and exit status 2,
  // which is kept apart from status 1 for read, conversion or write failures.
  const bool compress = argc == 4 && std::strcmp(argv[1], "compress") == 0;
  const bool expand = argc == 4 && std::strcmp(argv[1], "expand") == 0;
  if (!compress && !expand) {
    Usage(stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[2]);
  // Reads the whole file as raw bytes.
  std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string output, error;
  if (compress) {
    if (input.size() > TXmlNode::kMaxInflated) return Fail("input larger than the reader accepts");
    if (!CompressXml(input, output)) return Fail("compression failed");
  } else if (!ExpandXml(input.data(), input.size(), output, error)) {
    return Fail(std::string(argv[2]) + ": " + error);
  }
  // Opened only after conversion succeeds, so a failed run never creates or truncates the output
  // file.
  std::ofstream out(argv[3], std::ios::binary);
  if (!out || !out.write(output.data(), static_cast<std::streamsize>(output.size())))
    return Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
