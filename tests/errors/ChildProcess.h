#pragma once

#include <QByteArray>

#include <functional>

// Runs body in a forked child that ends with exit status 0 when body returns.
// The child is killed after ten seconds. Returns the wait status and what the
// child wrote to standard error.
struct ChildResult
{
    int status = 0;
    QByteArray errors;
};

ChildResult RunInChild(const std::function<void()>& body);
