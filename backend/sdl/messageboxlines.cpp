/*
 * Wraps message-box text by UTF-8 characters: BrokenLines splits at the existing newlines,
 * BrokenParagraph packs space-separated words greedily into lines, and CutOf splits a word longer
 * than a line, preferring the end of a path segment.
 */
#include "backend/sdl/messageboxlines.h"

#include <vector>

namespace sdlmessagebox {

namespace {

// A byte of the form 10xxxxxx continues a character, so counting the other bytes counts code
// points.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t Chars(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += !Continues(c);
  return n;
}

// The byte where the character after the first `chars` ones starts.
size_t ByteOf(const std::string& text, size_t chars) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at) {
    if (Continues(text[at])) continue;
    if (seen++ == chars) break;
  }
  return at;
}

// Where a word longer than a line is cut: after its last '/' within the
// line, else at the line's end.
size_t CutOf(const std::string& word, size_t most) {
  const size_t end = ByteOf(word, most);
  // end is above zero because the word has more than most characters; a '/' at byte 0 is not used,
  // so a cut never leaves an empty piece.
  const size_t slash = word.rfind('/', end - 1);
  return slash != std::string::npos && slash > 0 ? slash + 1 : end;
}

std::string BrokenParagraph(const std::string& paragraph, size_t most) {
  std::vector<std::string> lines;
  std::string line;
  size_t lineChars = 0;
  size_t from = 0;
  while (from <= paragraph.size()) {
    const size_t space = paragraph.find(' ', from);
    std::string word = paragraph.substr(from, space == std::string::npos ? std::string::npos : space - from);
    from = space == std::string::npos ? paragraph.size() + 1 : space + 1;
    // Runs of spaces and leading or trailing spaces give empty words, which are dropped.
    if (word.empty()) continue;
    size_t wordChars = Chars(word);
    // Example with most 10: "hello world" needs 5 + 1 + 5 = 11, so "hello" is pushed and "world"
    // starts the next line.
    if (lineChars > 0 && lineChars + 1 + wordChars <= most) {
      line += ' ' + word;
      lineChars += 1 + wordChars;
      continue;
    }
    if (lineChars > 0) lines.push_back(line);
    while (wordChars > most) {
      const size_t cut = CutOf(word, most);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
      wordChars = Chars(word);
    }
    line = word;
    lineChars = wordChars;
  }
  // An empty paragraph still gives one empty line, so blank lines and a closing newline survive.
  if (lineChars > 0 || lines.empty()) lines.push_back(line);
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

std::string BrokenLines(const std::string& text, size_t most) {
  if (most == 0) return text;
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    out += BrokenParagraph(text.substr(from, end == std::string::npos ? std::string::npos : end - from), most);
    if (end == std::string::npos) return out;
    out += '\n';
    from = end + 1;
  }
}

}  // namespace sdlmessagebox
