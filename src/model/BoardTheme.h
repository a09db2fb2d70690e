#pragma once
// The application's fixed colours: the named interface palette and the five built-in board themes.
// Colours are plain sRGB values; views turn them into their toolkit's colour type.
#include "model/json/FieldList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// An sRGB colour with 8-bit components (exact multiples of 1/255) and opacity.
struct RgbaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    /// An opaque colour from 0xRRGGBB; bits 24–31 are ignored.
    static constexpr RgbaColor fromRgb24(std::uint32_t rgb) {
        return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                static_cast<std::uint8_t>(rgb & 0xFF), 255};
    }
    /// 0xRRGGBB, without the opacity.
    constexpr std::uint32_t rgb24() const {
        return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue);
    }

    friend constexpr bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

/// The interface palette: backgrounds, panels, transport buttons, mode indicators, text and timers.
namespace QVColor {
inline constexpr RgbaColor appBg = RgbaColor::fromRgb24(0x12161F);
inline constexpr RgbaColor panel = RgbaColor::fromRgb24(0x1A2030);
inline constexpr RgbaColor panelElevated = RgbaColor::fromRgb24(0x222A3C);
inline constexpr RgbaColor meterWell = RgbaColor::fromRgb24(0x0A0D14);
inline constexpr RgbaColor border = RgbaColor::fromRgb24(0x2E384C);
inline constexpr RgbaColor btnPlay = RgbaColor::fromRgb24(0x1FA97A);
inline constexpr RgbaColor btnCue = RgbaColor::fromRgb24(0xD94B5C);
inline constexpr RgbaColor btnPause = RgbaColor::fromRgb24(0xE8B44A);
inline constexpr RgbaColor btnStop = RgbaColor::fromRgb24(0xE04545);
inline constexpr RgbaColor mode = RgbaColor::fromRgb24(0x2C364A);
inline constexpr RgbaColor modeOn = RgbaColor::fromRgb24(0x2A9B8F);
inline constexpr RgbaColor playlist = RgbaColor::fromRgb24(0x2EAE7A);
inline constexpr RgbaColor text = RgbaColor::fromRgb24(0xEEF1F6);
inline constexpr RgbaColor muted = RgbaColor::fromRgb24(0x8B95A8);
inline constexpr RgbaColor timerElapsed = RgbaColor::fromRgb24(0xE8B44A);
inline constexpr RgbaColor timerRemain = RgbaColor::fromRgb24(0xE86A5A);
inline constexpr RgbaColor nowPlaying = RgbaColor::fromRgb24(0x4EC9B0);
inline constexpr RgbaColor footerChip = RgbaColor::fromRgb24(0xE0A030);
inline constexpr RgbaColor accent = RgbaColor::fromRgb24(0x2A9B8F);
} // namespace QVColor

/// A colour offered for a pad's card, by the name the pickers show.
struct PadSwatch {
    std::string_view name;
    std::uint32_t rgb = 0; // 0xRRGGBB, what a pad's colour holds

    friend constexpr bool operator==(const PadSwatch&, const PadSwatch&) = default;
};

/// A named colour scheme for the sound board; a show stores only the theme's id.
struct BoardTheme {
    std::string id;          // stable, stored in the show
    std::string name;        // shown in the theme pickers
    std::uint32_t appBg = 0; // colours as 0xRRGGBB (bits 24–31 ignored)
    std::uint32_t panel = 0;
    std::uint32_t btnIdle = 0;
    std::uint32_t btnPlay = 0;
    std::uint32_t btnCue = 0;
    std::uint32_t accent = 0;

    /// The five built-in themes in picker order; the first, "gridline", is the default.
    static const std::vector<BoardTheme>& all();
    /// The built-in theme whose id matches exactly (case-sensitive), else "gridline".
    static const BoardTheme& resolve(std::string_view id);
    /// Whether `id` is exactly the id of a built-in theme.
    static bool isBuiltIn(std::string_view id);

    static constexpr RgbaColor color(std::uint32_t rgb) { return RgbaColor::fromRgb24(rgb); }

    /// The colours offered for pads on this theme, in picker order: mid tones that keep light or dark
    /// ink readable, apart from the theme's playing green and its accent.
    const std::vector<PadSwatch>& padSwatches() const;

    friend bool operator==(const BoardTheme&, const BoardTheme&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::BoardTheme> {
    using T = qv::BoardTheme;
    static constexpr auto list = fieldList(
        req("id", &T::id), req("name", &T::name), req("appBg", &T::appBg), req("panel", &T::panel),
        req("btnIdle", &T::btnIdle), req("btnPlay", &T::btnPlay), req("btnCue", &T::btnCue), req("accent", &T::accent));
};

extern template struct qv::json::FieldCodec<qv::BoardTheme>;
