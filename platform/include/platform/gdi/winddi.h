// Everything a printer graphics driver needs of the engine: the DDI records
// and constants, the driver entry signatures and the engine's services.
#pragma once

#include "platform/gdi/ddi_device.h"
#include "platform/gdi/ddi_hooks.h"
#include "platform/gdi/ddi_objects.h"
#include "platform/gdi/ddi_types.h"
#include "platform/gdi/engine.h"
#include "platform/spooler/devmode.h"
