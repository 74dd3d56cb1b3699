/*
 * Logs the number of images instead of their bytes.
 */
#include "preview_set.h"

#include "common/text_form.h"

namespace quirevo {

QString PreviewSet::toString() const {
    return TextMap().number(u"jobId", jobId).number(u"previews", previews.size()).toString();
}

} // namespace quirevo
