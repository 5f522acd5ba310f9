// The job records of the page exchange (InitializeImage, XChgImage,
// TerminateImage): one job at a time per process.
#pragma once

#include <string>
#include <vector>

#include "booklet.h"
#include "brimlet/brimlet.h"
#include "brimlet/page_record.h"
#include "jaskel/jaskel.h"
#include "platform/base/types.h"

namespace brimlet {

struct IniPort;

// The job of a port: the page being encoded and the files it uses.
struct IniJob {
  IniPort* port = nullptr;
  DWORD page_size = 0;    // Length - 62 of the current page
  DWORD total_pages = 0;  // pages received in this job
  DWORD pages_in_stream = 0;  // pages whose data went into the stream
  DWORD block_size = 0;   // bytes of rows handed to the encoder in one call
  DWORD row_bytes = 0;    // ((Width + 15) / 16) * 2 of the current page
  HANDLE tiff_file = INVALID_HANDLE_VALUE;  // a fax page file, or the job's TIFF file
  HANDLE temp_file = INVALID_HANDLE_VALUE;  // the rows of a page being turned
  HANDLE mmr_file = INVALID_HANDLE_VALUE;   // a printer page file
  // TIFF-file output: the job's file with the page being added, which takes
  // the job file's place only once the page is complete.
  HANDLE pending_tiff_file = INVALID_HANDLE_VALUE;
  std::u16string pending_tiff_path;
  std::u16string tiff_path;
  std::u16string temp_path;
  std::u16string mmr_path;
  std::vector<BYTE> bitmap;  // pBitMap: the block buffer of the current page
  JaskelTiffContext tiff_context = {};
  JaskelMmrContext mmr_context = {};
  PageRecordPrefix page = {};  // the current page's PageInfo, PageHeader and BMP header
  BookletPageList booklet_pages;  // stored booklet sheets, the last received first
};

struct IniPort {
  IniJob* job = nullptr;
};

struct ImageExchangeRoot {
  IniPort* port = nullptr;
  DWORD first_page_size = 0;  // the first page's encoded size: the input of the job digest
};

// Encodes `rows` (the page of job.page, Width and Height already exchanged
// when it turns) into `output`: TIFF or raw MMR, turned a quarter turn when
// BmpRotate asks for it. Needs row_bytes and block_size set, and for a turn
// job.bitmap (block_size bytes at least) and job.temp_file open and empty.
// False when any step failed.
bool EncodeJobPage(IniJob& job, HANDLE output, std::vector<BYTE>& rows, bool tiff);
// Bytes of rows the encoder takes in one call for that row length and coding.
DWORD EncoderBlockBytes(DWORD row_bytes, SHORT coding);
// The resolution the encoder is told: the page's when the encoder knows it, else 600.
LONG EncoderResolution(SHORT dpi);
// True when the page turns right (else left) for a nonzero BmpRotate.
bool TurnsRight(const PageRecordPrefix& page);

// InitializeImage with a spool buffer of `spool_size` bytes (tests make it small).
BOOL InitializeImageWithBufferSize(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev, DWORD spool_size);

}  // namespace brimlet
