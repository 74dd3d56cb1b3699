#pragma once

#include <QByteArray>

#include "fuzz_input.h"

namespace quirevo::fuzz {

// The fuzzer's bytes as the readers get them from the network: a QByteArray of exactly that size.
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace quirevo::fuzz
