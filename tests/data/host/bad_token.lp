\ The third line holds a token out of place.
min obj: x + y
st
c1: x + y >= 1 z
end
