#pragma once

#include <cstdint>

class TSharedString;

// Bytes in the UTF-8 sequence that starts with this lead byte: 0 for NUL,
// 1 below 0xC0 (stray continuation bytes included), then 2, 3 and 4.
int Utf8SequenceLength(unsigned char lead);
// Writes 1 to 4 bytes to out (room for 4) and returns the count; 0 and
// nothing written for U+FEFF, U+FFFE, U+FFFF and above U+10FFFF.
int Utf8EncodeChar(uint32_t codePoint, char* out);
// One code point from the sequence at bytes; 0 for a stray continuation
// byte or a following byte without bit 7. Never reads past a NUL.
uint32_t Utf8DecodeChar(const char* bytes);
// True when no byte is in 0xC0-0xFF, so the text holds no multi-byte sequence.
bool HasNoUtf8LeadBytes(const char* text);
bool HasNoUtf8LeadBytes(const TSharedString& text);
