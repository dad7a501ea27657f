// The stored form of the help and info texts. Every text character is kept as
// a pair of stored characters: together they carry a 14-bit value v, seven bits
// each, and the character's eight bits sit at the bit positions of v that
// kScrambleBits names. The other six bits of v are filler. Every stored
// character has a code of 20 or more (20 + its seven bits, so 20 to 147).
//
// The build scrambles the readable texts (helpTextGen); the program only
// unscrambles. Plain C++ without Qt, so that the build's generator can use it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Bit i of a text character is bit kScrambleBits[i] of the pair's value.
inline constexpr std::array<std::uint8_t, 8> kScrambleBits{9, 2, 12, 5, 0, 11, 7, 3};

// The lowest code of a stored character.
inline constexpr int kStoredCodeBase = 20;

// Unscrambles one stored line: a trailing odd character is ignored. Total: any
// byte string unscrambles to some text of half its length.
inline std::string UnscrambleBytes(std::string_view stored)
{
    std::string plain;
    const std::size_t n = stored.size() / 2;
    plain.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int c1 = static_cast<unsigned char>(stored[2 * k]) - kStoredCodeBase;
        const int c2 = static_cast<unsigned char>(stored[2 * k + 1]) - kStoredCodeBase;
        // A code below 20 gives a negative part; its bits are used as they come.
        const int v = static_cast<int>(static_cast<unsigned>(c2) << 7) | c1;
        unsigned b = 0;
        for (unsigned i = 0; i < kScrambleBits.size(); ++i)
            if ((v >> kScrambleBits[i]) & 1)
                b |= 1u << i;
        plain.push_back(static_cast<char>(b));
    }
    return plain;
}

// Scrambles one line of text (one byte per character). `filler` is the state of
// a small generator for the six filler bits of each pair; the same state gives
// the same stored line, so builds are reproducible.
inline std::string ScrambleBytes(std::string_view plain, std::uint32_t &filler)
{
    std::string stored;
    stored.reserve(2 * plain.size());
    for (const char ch : plain) {
        filler = filler * 1664525u + 1013904223u;
        unsigned v = (filler >> 18) & 0x3FFF;
        const auto b = static_cast<unsigned char>(ch);
        for (unsigned i = 0; i < kScrambleBits.size(); ++i) {
            v &= ~(1u << kScrambleBits[i]);
            if ((b >> i) & 1)
                v |= 1u << kScrambleBits[i];
        }
        stored.push_back(static_cast<char>((v & 0x7F) + kStoredCodeBase));
        stored.push_back(static_cast<char>((v >> 7) + kStoredCodeBase));
    }
    return stored;
}
