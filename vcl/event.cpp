/*
 * Supplies the fallback error display, which writes an exception's message to stderr.
 */
#include "vcl/event.h"

#include <cstdio>

namespace vcl {

kelmora::Seam<TEventErrors> EventErrors{[] { return std::make_unique<TEventErrors>(); }};

void TEventErrors::Show(const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
}

} // namespace vcl
