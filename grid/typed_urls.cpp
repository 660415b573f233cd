// The "URL" button: the browser's typed addresses become the entry list.
#include "form1.h"

void TForm1::ReadTypedUrls() { TypedUrlCount = 0; }

void TForm1::Button2Click(TObject*) {}
