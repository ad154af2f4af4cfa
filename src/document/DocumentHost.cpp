/*
 * Holds the one process-wide host pointer and answers version queries with kCurrentDocVersion
 * while none is installed.
 */
#include "document/DocumentHost.h"

namespace {
IDocumentHost* g_pDocumentHost = nullptr;
}

void SetDocumentHost(IDocumentHost* host) { g_pDocumentHost = host; }

IDocumentHost* GetDocumentHost() { return g_pDocumentHost; }

int GetDocVersion() { return g_pDocumentHost ? g_pDocumentHost->GetDocVersion() : kCurrentDocVersion; }
