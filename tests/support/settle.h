// Waiting for a scroll area's geometry to come to rest.
#pragma once

class QAbstractScrollArea;

namespace testing_support {

// Handles events until a whole pass brings the area and its viewport no layout request and
// no resize; false when that does not happen within a generous number of passes.
bool GeometrySettles(QAbstractScrollArea* area);

} // namespace testing_support
