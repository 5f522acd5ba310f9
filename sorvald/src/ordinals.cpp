// The export ordinals 1 to 16, for callers that bind by number.
#include "platform/kernel/module.h"

// Pairs each ordinal with its export's name and ends with a {0, nullptr} entry. Ordinals 12 and
// 13, and likewise 14 and 15, name the two aliases of one function.
extern "C" __attribute__((visibility("default"))) const NorvaneOrdinalEntry NorvaneOrdinals[] = {
    {1, "SNMPOpenA"},           {2, "SNMPOpenW"},           {3, "SNMPClose"},
    {4, "SNMPSetTimeOut"},      {5, "SNMPSetRetryCount"},   {6, "SNMPGetA"},
    {7, "SNMPGetW"},            {8, "SNMPGetNextA"},        {9, "SNMPGetNextW"},
    {10, "SNMPSubTreeA"},       {11, "SNMPSubTreeW"},       {12, "SNMPReleaseValueA"},
    {13, "SNMPReleaseValueW"},  {14, "SNMPReleaseValuesA"}, {15, "SNMPReleaseValuesW"},
    {16, "SNMPSetResponseWaitTime"}, {0, nullptr}};
