// Set-up of the platform that must happen around the creation of the Qt application.
#pragma once

namespace vcl {

// Before the Qt application exists: the browser engine's command-line flags (no sandbox when
// running as root, no GPU where there is none) and its custom URL schemes.
void PreparePlatform();

// After it exists: the window font family and its substitutes, so Japanese text renders.
void ConfigureFonts();

inline constexpr const char* WindowFontFamily = "ＭＳ Ｐゴシック";

} // namespace vcl
