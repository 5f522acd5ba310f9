#include "driver_common/measure.h"

#include "platform/base/profile.h"

namespace driver_common {

BOOL IsUSMeasure() { return GetProfileIntW(u"intl", u"iMeasure", 1) == 1 ? TRUE : FALSE; }

}  // namespace driver_common
