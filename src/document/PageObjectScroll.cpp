// The scroll bars of a picture's view. PENDING-SCROLLBARS
#include "document/DocumentHost.h"
#include "document/PageObject.h"

void CPageObject::CreateScrollBars(IPlayerWindow*, HRGN) {}
void CPageObject::DestroyScrollBars() {}
void CPageObject::PlaceScrollBars() {}
void CPageObject::ClipScrollBars(HRGN) {}
void CPageObject::OnHScroll(IPlayerWindow*, int) {}
void CPageObject::OnVScroll(IPlayerWindow*, int) {}
void CPageObject::SetBarPosition(HWND, int) {}
