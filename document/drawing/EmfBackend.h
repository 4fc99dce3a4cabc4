#pragma once
// The enhanced-metafile back end of the drawing context: every call becomes a metafile record in
// logical units (the metafile's reference device is 1024 x 768 pixels on 320 x 240 mm, so one
// logical unit is 0.3125 mm). The metafile's bounds and frame are those of what was drawn.

#include "document/drawing/DrawingContext.h"

#include <memory>
#include <string>

class MetafileContext : public DrawingContext
{
  public:
    // Writes the end record and closes the file (it stays on disk); releases the pens, brushes and
    // fonts made for the drawing. False when the file could not be completed: also when the file
    // on disk is not whole afterwards (its size is not the one its header gives, or it does not end
    // with the end record), as a full disk leaves it when the library's last buffer cannot be
    // written. Later calls do nothing and return the first result.
    virtual bool Close() = 0;
    // Why the metafile could not be completed (the metafile library's error and the system's
    // reason: "error writing EMF stream (No space left on device)"); "" while nothing failed.
    virtual std::wstring FailureReason() const = 0;
};

// A new metafile at path (created or replaced). Null when it cannot be created (missing folder,
// no permission); nothing is written then. Destroying the context without Close closes it.
std::unique_ptr<MetafileContext> CreateMetafileContext(const std::wstring& path);

// Why the last metafile of this thread could not be created or completed (CreateMetafileContext
// gave null or Close false): what its callers report with the drawing's name. It stays until
// ClearMetafileFailure: a caller that draws several pictures clears it first and asks after them.
std::wstring LastMetafileFailure();
void ClearMetafileFailure();

// "" when the file at path is a whole enhanced metafile: its header's size is the file's size and
// its last record is the end record; else what is wrong ("it holds 8192 of its 10820 bytes").
std::wstring MetafileWholeness(const std::wstring& path);

// The metafile reference device: its size in pixels and in millimetres.
constexpr int kMetafileDeviceWidthPx = 1024;
constexpr int kMetafileDeviceHeightPx = 768;
constexpr int kMetafileDeviceWidthMm = 320;
constexpr int kMetafileDeviceHeightMm = 240;
