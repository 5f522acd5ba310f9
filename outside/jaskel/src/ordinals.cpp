// The ordinal table: callers that bind the encoder by number find its
// exports here (see platform/module.h).
#include "export_boundary.h"
#include "platform/kernel/module.h"

extern "C" {

JASKEL_EXPORT extern const NorvaneOrdinalEntry NorvaneOrdinals[];
const NorvaneOrdinalEntry NorvaneOrdinals[] = {
    {2, "TiffEncodeInit"}, {3, "TiffEncodeOut"}, {4, "TiffEncodeFree"},
    {5, "FaxEncodeInit"},  {6, "FaxEncodeOut"},  {7, "FaxEncodeFree"},
    {8, "RotateInit"},     {9, "RotateOut"},     {10, "LeftRotateOut"},
    {0, nullptr},
};

}  // extern "C"
