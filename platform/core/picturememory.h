#pragma once
// Called once at the start of a program that draws many pictures. Thumbnails and decoded small
// images (0.1-2 MB each) are made and freed by the thousand; by default every one of them gets
// a fresh mapping from the system, and the page faults on it cost more than decoding the JPEG
// (measured: 156 faults, 2.7 ms, for a 400-px thumbnail decoded in 0.25 ms). Keeping such
// buffers in the allocator's heap lets freed ones be used again.
void TunePictureMemory();
