#include "document/PravolinDoc.h"

CPravolinDoc::CPravolinDoc() = default;
CPravolinDoc::~CPravolinDoc() = default;
