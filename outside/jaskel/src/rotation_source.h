// Reading the part of the unturned page that a block of turned rows needs.
//
// The file holds the unturned page from its start: source_rows rows of
// PageRowBytes(source_width_px) bytes. A block of turned rows needs a band
// of byte columns from every row. Reading whole rows costs one large read per
// band of rows but also moves the bytes outside the slice; reading each
// row's slice moves only what is needed but costs a seek and a read per row.
// Row by row wins only where a row is much longer than its slice (pages
// wider than about 32000 pixels, turned in small blocks); everything else is
// read as whole rows in bands.
#pragma once

#include "caller_file.h"
#include "export_boundary.h"
#include "quarter_turn.h"

namespace jaskel {

// Fills `slice` (its first_byte and bytes_per_row set, as EmptySliceFor
// gives them) from the file. ERROR_READ_FAULT when a callback fails or the
// file ends before the page does.
Status ReadSourceSlice(const CallerFile& file, const TurnGeometry& geometry, SourceSlice& slice);

}  // namespace jaskel
