// Keeps an eye on the renderer of one pane's page. A cheap probe, a script that only answers,
// goes to the page several times a second, and the renderer's memory and processor time are
// read at the same pace, with the program's own memory and the page's charge in it
// (program_memory.h): what it reads is what the pane's renderer policy decides on
// (renderer_policy.h).
#pragma once

#include "vcl/browser/renderer_policy.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWebEnginePage;

namespace vcl {

class TRendererCheck : public QObject {
public:
    // Watches the page it is a child of; calls probed after each probe.
    TRendererCheck(QWebEnginePage* page, std::function<void()> probed);
    ~TRendererCheck() override;

    // What the last probe read.
    TRendererReadings Readings() const;
    // The same, with the renderer's own memory read again now.
    TRendererReadings ReadNow() const;

private:
    void Tick();
    QWebEnginePage* page_;
    std::function<void()> probed_;
    QTimer timer_;
    QElapsedTimer lastAnswer_;
    TRendererReadings last_;
    long lastCpuTicks_ = -1;
    // The page has been sent an address (or started a load of its own).
    bool sent_ = false;
    // The page's account of what it keeps in the program's own process.
    int account_;
};

} // namespace vcl
