#pragma once
// Access to the results database.

class CResultsDatabase {
public:
};
