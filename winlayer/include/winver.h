// The version resource's values, for hosts that have no Windows SDK: those of the real
// platform, as plain numbers for the resource compiler.
#ifndef WINLAYER_WINVER_H
#define WINLAYER_WINVER_H

#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L

#endif
