\ The fourth line holds a token out of place: a name on the right-hand side.
min obj: x + y
st
c1: x + y >= z
end
