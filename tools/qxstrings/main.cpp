// qxstrings: turns a plain label/text list into the spreadsheet XML that the
// string table reads. Input lines are "label<TAB>text"; "\n" in the text is a
// line break and "\\" a backslash; empty lines and lines starting with "#"
// are skipped. Text stays UTF-8 (never byte references).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/files/xmlnode.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: qxstrings [--zxml] <list.txt> <strings.xml>\n"
      "  list lines: label<TAB>text   (\\n = line break, \\\\ = backslash, # = comment)\n"
      "  --zxml  write the compressed ZXML form\n",
      out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qxstrings: %s\n", message.c_str());
  return 1;
}

// Escapes only what the reader needs: mark-up characters and line breaks.
std::string CellText(const std::string& text) {
  // Works one character at a time, so an ampersand already in the text is escaped again rather
  // than kept as a reference.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A line break becomes a numeric character reference so it stays part of the cell's text.
      case '\n': out += "&#10;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  bool zxml = false;
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  // --zxml is recognised only directly after the program name.
  if (arg < argc && std::strcmp(argv[arg], "--zxml") == 0) {
    zxml = true;
    ++arg;
  }
  if (argc - arg != 2) {
    Usage(stderr);
    return 2;
  }
  std::ifstream in(argv[arg]);
  if (!in) return Fail(std::string("cannot read ") + argv[arg]);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      " <Worksheet ss:Name=\"Strings\">\n  <Table>\n";
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Numbering counts skipped lines too, so error messages point at the real line in the file.
    ++number;
    // Strips the carriage return of CRLF line ends before the checks below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // A missing tab or an empty label (a tab in the first column) stops the whole conversion.
    if (tab == std::string::npos || tab == 0)
      return Fail(std::string(argv[arg]) + ":" + std::to_string(number) + ": expected label<TAB>text");
    std::string label = line.substr(0, tab), raw = line.substr(tab + 1), text;
    if (label.find_first_of("<>&") != std::string::npos)
      return Fail(std::string(argv[arg]) + ":" + std::to_string(number) + ": label contains mark-up");
    for (size_t i = 0; i < raw.size(); ++i) {
      // Only backslash-n and a doubled backslash are escapes. Any other backslash, including one
      // at the end of the line, is kept as is, so backslash-t stays two characters.
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
        text.push_back(raw[i + 1] == 'n' ? '\n' : '\\');
        ++i;
      } else {
        text.push_back(raw[i]);
      }
    }
    xml += "   <Row>\n    <Cell><Data ss:Type=\"String\">" + CellText(label) +
           "</Data></Cell>\n    <Cell><Data ss:Type=\"String\">" + CellText(text) + "</Data></Cell>\n   </Row>\n";
  }
  xml += "  </Table>\n </Worksheet>\n</Workbook>\n";
  // Without --zxml the plain XML text is written unchanged.
  std::string output = xml;
  if (zxml && !CompressXml(xml, output)) return Fail("compression failed");
  // Binary mode writes the bytes exactly, without newline translation.
  std::ofstream out(argv[arg + 1], std::ios::binary);
  if (!out || !out.write(output.data(), static_cast<std::streamsize>(output.size())))
    return Fail(std::string("cannot write ") + argv[arg + 1]);
  return 0;
}
