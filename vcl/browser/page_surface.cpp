#include "vcl/browser/page_surface.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace vcl {

namespace {

// Whether the platform composes textures at all: where it has no OpenGL (the offscreen
// platform, a display without GLX) a window made for textures could not be drawn, and the
// engine draws its pages without one.
bool platformComposesTextures() {
    // A context made and dropped once: 3-14 ms on a display with software OpenGL.
    static const bool composes = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return composes;
}

} // namespace

void DeclarePageSurface(QWidget* host) {
    if (!platformComposesTextures())
        return;
    // Never shown, so it makes no context and draws nothing; it only counts among the
    // window's texture widgets.
    auto* declaration = new QOpenGLWidget(host);
    declaration->setObjectName(QStringLiteral("kelmora-page-surface"));
    declaration->hide();
}

} // namespace vcl
