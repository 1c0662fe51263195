// Binding of the data-access components that a window or data module owns
// to the host's session and schema: the session of every data set, package
// and error handler; the schema macro "Shema" of queries and the owner in
// front of package and stored-procedure names.
#pragma once

#include <string>

#include "Classes.h"

class TOraSession;

// Replaces the text before the first "." of Name by Schema
// (OWNER.PACK.PROC becomes SCHEMA.PACK.PROC). Raises Exception when Name
// has no ".".
void fSetShemaName(std::string& Name, const std::string& Schema);

// Gives Session to every data set, package and error handler that Owner
// owns directly.
void fSetSession(TComponent* Owner, TOraSession* Session);

// Binds one component to Schema; a component whose Tag is not 0 keeps its
// designed schema. Failures of a query's macro or of carrying a procedure's
// parameters over are shown and skipped; a package or procedure name
// without "." raises.
void fSetShemaComponent(TComponent* Component, const std::string& Schema);

// Binds every component that Owner owns directly, in order. An empty schema
// is shown and binds nothing; an error that escapes a component gets the
// component's name in front and stops the binding.
void fSetShema(TComponent* Owner, const std::string& Schema);
