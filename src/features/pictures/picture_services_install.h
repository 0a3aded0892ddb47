#pragma once

// Installs the picture services the lower layers call: the upload overlay
// behind BillImageMixin, and the WebDAV picture option that decides where a
// book's pictures go.
void installPictureServices();
