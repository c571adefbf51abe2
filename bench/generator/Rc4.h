// RC4, the stream cipher that hides part of the database header page.
#pragma once

#include <cstddef>
#include <cstdint>

class Rc4
{
public:
    // Encrypts (or, the same thing, decrypts) data in place with the key.
    static void apply(const std::uint8_t *key, std::size_t keyLength, std::uint8_t *data, std::size_t length);
};
