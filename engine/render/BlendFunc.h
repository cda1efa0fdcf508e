// BlendFunc: the source and destination factors a node draws with (GL enums).
// Pictures are premultiplied, so the default is (ONE, ONE_MINUS_SRC_ALPHA); (ZERO,
// ONE_MINUS_SRC_ALPHA) erases: the destination keeps (1 - source alpha) of itself; (DST_COLOR,
// ONE_MINUS_SRC_ALPHA) multiplies: the destination is tinted by the source's colour as far as the
// source is opaque, and keeps its own alpha.
#pragma once

#include <cstdint>

namespace engine {

struct BlendFunc {
    uint32_t src;
    uint32_t dst;
    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc ALPHA_PREMULTIPLIED;   // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;              // SRC_ALPHA, ONE (a premultiplied colour: ONE, ONE)
    static const BlendFunc DISABLE;               // ONE, ZERO
    static const BlendFunc ERASE;                 // ZERO, ONE_MINUS_SRC_ALPHA
    static const BlendFunc MULTIPLY;              // DST_COLOR, ONE_MINUS_SRC_ALPHA
};

// GL blend factor values, so that headers need not include GL.
namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};
inline constexpr BlendFunc BlendFunc::ERASE{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::MULTIPLY{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};

}  // namespace engine
