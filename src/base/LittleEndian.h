// IEEE 754 numbers as the stored files hold them: little-endian whatever the machine's order.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace tavlin {

template <typename Real>
using RealBits = std::conditional_t<sizeof(Real) == 4, std::uint32_t, std::uint64_t>;

// A float (4 bytes) or double (8 bytes) read from `at`.
template <typename Real>
Real GetLittleEndian(const char* at)
{
    static_assert(std::is_floating_point_v<Real>);
    return std::bit_cast<Real>(qFromLittleEndian<RealBits<Real>>(at));
}

template <typename Real>
void PutLittleEndian(char* at, Real value)
{
    static_assert(std::is_floating_point_v<Real>);
    qToLittleEndian(std::bit_cast<RealBits<Real>>(value), at);
}

// Appends a float, double or integer to `out` as the files store it.
template <typename Number>
void AppendLittleEndian(QByteArray& out, Number value)
{
    char bytes[sizeof(Number)];
    if constexpr (std::is_floating_point_v<Number>)
        PutLittleEndian(bytes, value);
    else
        qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

}  // namespace tavlin
