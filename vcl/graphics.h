// The canvas: how wide texts are drawn on a control in its font.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vcl {

class PlainAdvances;

class TCanvas {
public:
    explicit TCanvas(QWidget* surface);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Width in pixels of a text as the surface draws it in its font.
    int TextWidth(const std::string& text) const;
    // The greatest TextWidth of the texts (0 for none), measuring only the texts that can be
    // the widest.
    int WidestTextWidth(const std::vector<std::string>& texts) const;

private:
    QWidget* surface_;
    mutable std::unique_ptr<PlainAdvances> advances_; // of the font last measured in
};

} // namespace vcl
