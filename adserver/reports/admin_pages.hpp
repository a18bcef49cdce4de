#pragma once
// Who is on a dashboard page, and the pages besides the figures that the dashboard serves once it
// knows: the console (adserver/console) plugs in here. The dashboard checks the session, the
// form's origin and its token, and that only editors post, before a request reaches them.

#include <cstddef>
#include <string>
#include <string_view>

#include "adserver/http/form.hpp"
#include "adserver/http/request.hpp"
#include "adserver/reports/admin_access.hpp"

namespace adserver {

struct Visitor {
    std::string name;
    Role role = Role::Viewer;
    std::string csrf;  // the session's form token, which every form carries
    bool editor() const { return role == Role::Editor; }
};

class AdminPages {
  public:
    virtual ~AdminPages() = default;
    // Whether `path` is one of these pages.
    virtual bool owns(std::string_view path) const = 0;
    // The most body a POST to `path` takes.
    virtual std::size_t formLimit(std::string_view path) const = 0;
    // Both run where waiting for the database is allowed. post() sees only editors' forms.
    virtual void get(const Request& req, const Visitor& visitor, Response& res) = 0;
    virtual void post(const Request& req, const Form& form, const Visitor& visitor,
                      Response& res) = 0;
};

}  // namespace adserver
