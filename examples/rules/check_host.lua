-- The example rule database's one rule. The chunk returns the rule function; the host calls it with
-- the page's host, the rule database and a private database of the rule's own.
-- A host in the rule database's "blocked_hosts" set is blocked; any other host is allowed, and the
-- private database remembers which hosts the rule has seen.
return function(host, rules, private)
    if rules:stringIsInSet("blocked_hosts", host) then
        return "block", "listed in blocked_hosts"
    end
    if private:stringIsInSet("seen_hosts", host, false) then
        return "allow", "seen before"
    end
    private:insertIntoStringSet("seen_hosts", host)
    return "allow", "first visit"
end
