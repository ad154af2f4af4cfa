// Which level of the multimedia layer is present, as the DirectX version numbers have
// it: 0, 0x600, 0x601, 0x700, 0x800 or 0x801. The video window allows frame stepping
// above 0x700.
#pragma once

int ProbeDirectXVersion();
